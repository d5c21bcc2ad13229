#include "store/tables.h"

namespace store {

Order Order::load(const dbf::Table& t) {
  Order o;
  o.id_payer = t.get_text(plt::ID_PAYER);
  o.id_recip = t.get_text(plt::ID_RECIP);
  o.payer_name = t.get_text(plt::PAYER_);
  o.recip_name = t.get_text(plt::RECIP_);
  o.number = t.get_text(plt::N_POR);
  o.date = t.get_date(plt::D_POR);
  o.kind = t.get_text(plt::V_POR);
  o.sum = t.get_number(plt::S_POR);
  o.status = t.get_text(plt::ST_N);
  o.vid_op = t.get_text(plt::VID_OP);
  o.naz_pl = t.get_text(plt::NAZ_PL);
  o.kod = t.get_text(plt::KOD_);
  o.term = t.get_date(plt::SR_PL);
  o.och_pl = t.get_text(plt::OCH_PL);
  o.rez_pol = t.get_text(plt::REZ_POL);
  o.kbk = t.get_text(plt::KBK_);
  o.oktmo = t.get_text(plt::OKTMO_);
  o.basis = t.get_text(plt::OSN_PL);
  o.period = t.get_text(plt::N_PER);
  o.n_dok = t.get_text(plt::N_DOK);
  o.d_dok = t.get_text(plt::D_DOK);
  o.t_pl = t.get_text(plt::T_PL);
  o.purpose = t.get_text(plt::NAZNACH_);
  return o;
}

void Order::store(dbf::Record& r) const {
  r.set(plt::ID_PAYER, id_payer)
      .set(plt::ID_RECIP, id_recip)
      .set(plt::PAYER_, payer_name)
      .set(plt::RECIP_, recip_name)
      .set(plt::N_POR, number)
      .set(plt::D_POR, date)
      .set(plt::V_POR, kind)
      .set(plt::S_POR, sum)
      .set(plt::ST_N, status)
      .set(plt::VID_OP, vid_op)
      .set(plt::NAZ_PL, naz_pl)
      .set(plt::KOD_, kod)
      .set(plt::SR_PL, term)
      .set(plt::OCH_PL, och_pl)
      .set(plt::REZ_POL, rez_pol)
      .set(plt::KBK_, kbk)
      .set(plt::OKTMO_, oktmo)
      .set(plt::OSN_PL, basis)
      .set(plt::N_PER, period)
      .set(plt::N_DOK, n_dok)
      .set(plt::D_DOK, d_dok)
      .set(plt::T_PL, t_pl)
      .set(plt::NAZNACH_, purpose);
}

Party Party::load(const dbf::Table& t) {
  Party p;
  p.name_f = t.get_text(org::NAME_F);
  p.bank = t.get_text(org::BANK_);
  p.sch_org = t.get_text(org::SCH_ORG);
  p.bik_bank = t.get_text(org::BIK_BANK);
  p.sch_bank = t.get_text(org::SCH_BANK);
  p.inn = t.get_text(org::INN_);
  p.kpp = t.get_text(org::KPP_);
  return p;
}

}  // namespace store
